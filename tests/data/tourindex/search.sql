-- On top of base.sql: pairs for the package searches of style 1 (today 2030-01-15). Every
-- package is published for B2B since 2030-01-01 and for the Hb search unless said otherwise.
-- Each hotel below names its case; its price header (record = the row number) has one line.
--   package 12345 (DE): ABC1 new; BKD1 booked; RST1 reset; DEL1 reset but withdrawn ("deleted");
--     OLD1 new, last check-in yesterday; RSO1 reset, last check-in yesterday; NUL1 new, header
--     Status NULL; ST2 header Status 2; ST3 booked by style 3 only
--   20001 (AT, outside the market list): RMK1 reset; NMK1 new
--   20002 (DE, busy while the back office holds its lock): BSY1 new; BSR1 reset
--   20003 (DE, its id locked in another database): LCK1 new
--   20004 (DE, sold through an agency only): AGY1 new; AGR1 reset
--   20005 (DE, sale ended yesterday): OFF1 new; OFR1 reset
--   20006 (DE, not ready): UNR1 new; UNS1 reset
--   20007 (DE, not for the Hb search): HBS1 new; HBR1 reset
--   20008 (DE, not published for B2B): B2B1 new; B2R1 reset
update CatalogPack set WebPub = 'Y', WebPubDate = '2030-01-01', HbSearchPub = 1;
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PasEBValid, PLSpoExists, WebPub, WebPubDate,
                         HbSearchPub)
select id, 'HP1', market, market, 'OP1', '2030-01-01', saleEnd, '2030-05-01', '2030-10-31',
       ready, 'N', 0, webPub, '2030-01-01', hbs
from (values (20001, 'AT', timestamp '2030-12-31', 'Y', 'Y', 1),
             (20002, 'DE', '2030-12-31', 'Y', 'Y', 1),
             (20003, 'DE', '2030-12-31', 'Y', 'Y', 1),
             (20004, 'DE', '2030-12-31', 'Y', 'Y', 1),
             (20005, 'DE', '2030-01-14', 'Y', 'Y', 1),
             (20006, 'DE', '2030-12-31', 'N', 'Y', 1),
             (20007, 'DE', '2030-12-31', 'Y', 'Y', 0),
             (20008, 'DE', '2030-12-31', 'Y', 'N', 1)) p (id, market, saleEnd, ready, webPub, hbs);
insert into CatPackAgency (CatPackID, Agency) values (20004, 'AG1');

insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status)
select pack, n, hotel, 'DBL', '2A', 'HB', 2, 'EUR', status
from (values (12345, 2, 'BKD1', 1), (12345, 3, 'RST1', 1), (12345, 4, 'DEL1', 1),
             (12345, 5, 'OLD1', 1), (12345, 6, 'RSO1', 1), (12345, 7, 'NUL1', null),
             (12345, 8, 'ST2', 2), (12345, 9, 'ST3', 1),
             (20001, 1, 'RMK1', 1), (20001, 2, 'NMK1', 1),
             (20002, 1, 'BSY1', 1), (20002, 2, 'BSR1', 1),
             (20003, 1, 'LCK1', 1),
             (20004, 1, 'AGY1', 1), (20004, 2, 'AGR1', 1),
             (20005, 1, 'OFF1', 1), (20005, 2, 'OFR1', 1),
             (20006, 1, 'UNR1', 1), (20006, 2, 'UNS1', 1),
             (20007, 1, 'HBS1', 1), (20007, 2, 'HBR1', 1),
             (20008, 1, 'B2B1', 1), (20008, 2, 'B2R1', 1)) h (pack, n, hotel, status);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl)
select pa.CatPackID, pa.RecNo, pa.RecNo,
       case when pa.Hotel in ('OLD1', 'RSO1') then timestamp '2030-01-14' else '2030-06-01' end,
       7, 100
from CatPriceA pa
where not (pa.CatPackID = 12345 and pa.RecNo = 1);

-- Bookkeeping rows of style 1 (and one of style 3).
insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, FileName)
values (12345, 'BKD1', 'HP1', 'DE', 'OP1', 1, '2030-01-10 07:00', 'f'),
       (12345, 'RST1', 'HP1', 'DE', 'OP1', 1, null, 'f'),
       (12345, 'DEL1', 'HP1', 'DE', 'OP1', 1, null, 'deleted'),
       (12345, 'RSO1', 'HP1', 'DE', 'OP1', 1, null, null),
       (12345, 'ST3', 'HP1', 'DE', 'OP1', 3, '2030-01-10 07:00', 'f'),
       (20001, 'RMK1', 'HP1', 'AT', 'OP1', 1, null, null),
       (20002, 'BSR1', 'HP1', 'DE', 'OP1', 1, null, 'f'),
       (20004, 'AGR1', 'HP1', 'DE', 'OP1', 1, null, 'f'),
       (20005, 'OFR1', 'HP1', 'DE', 'OP1', 1, null, 'f'),
       (20006, 'UNS1', 'HP1', 'DE', 'OP1', 1, null, 'f'),
       (20007, 'HBR1', 'HP1', 'DE', 'OP1', 1, null, 'f'),
       (20008, 'B2R1', 'HP1', 'DE', 'OP1', 1, null, 'f');
