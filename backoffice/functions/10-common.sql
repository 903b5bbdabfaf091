-- General functions of the back office that the export templates call. Arguments are integer,
-- numeric, text or timestamp, so that literals such as 0 and '' resolve without casts.

-- The date part of a date-time.
create or replace function dbo.DateOnly(p_Value timestamp) returns timestamp
language sql immutable as $$
  select date_trunc('day', p_Value)
$$;

-- b when a is 0, else a (NULL stays NULL).
create or replace function dbo.IfZero(p_Value numeric, p_Instead numeric) returns numeric
language sql immutable as $$
  select case when p_Value = 0 then p_Instead else p_Value end
$$;

-- The country of a location: the location itself or the nearest of its ten closest ancestors
-- (ParentID) whose LocType is 1; NULL when there is none (the walk also ends a cycle).
create or replace function dbo.GetCountry(p_Location integer) returns integer
language sql stable as $$
  with recursive Up (RecID, ParentID, LocType, Depth) as (
    select l.RecID, l.ParentID, l.LocType, 0 from Location l where l.RecID = p_Location
    union all
    select l.RecID, l.ParentID, l.LocType, u.Depth + 1
    from Up u join Location l on l.RecID = u.ParentID
    where u.LocType is distinct from 1 and u.Depth < 10
  )
  select u.RecID from Up u where u.LocType = 1 order by u.Depth limit 1
$$;

-- The local text of a name id: for the language p_Code, else for the language of the market
-- p_Code; NULL when there is none.
create or replace function dbo.FindLocalName(p_NameID integer, p_Code text) returns text
language sql stable as $$
  select coalesce(
    (select n.Name from LocalName n where n.NameID = p_NameID and n.Lang = p_Code),
    (select n.Name from Market m join LocalName n on n.NameID = p_NameID and n.Lang = m.Lang
     where m.Code = p_Code))
$$;

create or replace function dbo.ufn_GetLocationName(p_Location integer) returns text
language sql stable as $$
  select l.Name from Location l where l.RecID = p_Location
$$;
