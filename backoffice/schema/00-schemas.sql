-- Schemas of the demo back office. Tables live in public, back-office functions and procedures
-- in dbo; demo.backoffice marks a database that backoffice/load made.
create schema if not exists dbo;
create schema if not exists demo;
create table if not exists demo.backoffice (
  LoadedAt timestamp(0) not null default localtimestamp
);
insert into demo.backoffice default values;
