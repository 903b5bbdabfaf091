-- Hotel sale prices.

-- The rows of a hotel's sale state on p_ListDate: its special offers on sale (ST = the offer's
-- type), its seasons in hotel sales (ST -1) and its ready offer details on sale (ST 0), each with
-- its sale range; distinct, ordered by ID, ST, SBD, SED.
create or replace function dbo.HotelSaleRows(p_Hotel text, p_ListDate timestamp)
returns table (ID integer, ST integer, SBD timestamp, SED timestamp)
language sql stable as $$
  select distinct r.ID, r.ST, r.SBD, r.SED
  from (
    select o.RecID, o.SpoType, o.SaleFromDate, o.SaleToDate from HotelSpo o
    where o.Hotel = p_Hotel and p_ListDate between o.SaleFromDate and o.SaleToDate
    union all
    select s.RecID, -1, s.BegDate, s.EndDate from HotelSeasonV s
    where s.Hotel = p_Hotel and p_ListDate between s.BegDate and s.EndDate
      and coalesce(s.HotelSaleChk, 0) = 1
    union all
    select d.RecID, 0, d.SaleBegDate, d.SaleEndDate from SpoHotelDet d
    where d.Hotel = p_Hotel and p_ListDate between d.SaleBegDate and d.SaleEndDate
      and d.Ready = 'Y'
  ) r (ID, ST, SBD, SED)
  order by 1, 2, 3, 4
$$;

-- The signature of a hotel's sale state on p_ListDate: one <P ID="…" ST="…" SBD="yymmdd"
-- SED="yymmdd"/> per row of dbo.HotelSaleRows, in its order, without separator; NULL when there
-- is none. The exporter computes the same text in its session (pg_temp.HotelSaleSig) and calls
-- dbo.usp_GenerateHotelSalePrice only when it differs from the one last logged.
create or replace function dbo.HotelSaleSignature(p_Hotel text, p_ListDate timestamp)
returns text
language sql stable as $$
  select string_agg('<P ID="' || r.ID || '" ST="' || r.ST || '"'
                    || coalesce(' SBD="' || to_char(r.SBD, 'YYMMDD') || '"', '')
                    || coalesce(' SED="' || to_char(r.SED, 'YYMMDD') || '"', '') || '/>', ''
                    order by r.ID, r.ST, r.SBD, r.SED)
  from dbo.HotelSaleRows(p_Hotel, p_ListDate) r
$$;

-- Rebuilds the sale prices of hotel p_Hotel in market p_Market for list date p_ListDate
-- (HotelSalePrice: one row per row of its sale state) and logs the regeneration in
-- OHotelSalePriceLog (Status 1, LogXML = the state's signature). p_EndDate, p_BegDate and the
-- last two arguments are taken as passed and not used. ErrCode 0.
create or replace function dbo.usp_GenerateHotelSalePrice(
  p_Hotel text, p_Market text, p_ListDate timestamp, p_EndDate timestamp, p_BegDate timestamp,
  p_Room text, p_Board text, out ErrCode integer)
language plpgsql as $$
begin
  perform demo.LogCall('usp_GenerateHotelSalePrice',
                       jsonb_build_array(p_Hotel, p_Market, p_ListDate, p_EndDate, p_BegDate,
                                         p_Room, p_Board));
  delete from HotelSalePrice where Hotel = p_Hotel and Market = p_Market;
  insert into HotelSalePrice (Hotel, Market, ListDate, SigID, SigType, SaleBeg, SaleEnd)
  select p_Hotel, p_Market, p_ListDate, r.ID, r.ST, r.SBD, r.SED
  from dbo.HotelSaleRows(p_Hotel, p_ListDate) r;
  insert into OHotelSalePriceLog (Hotel, Market, Status, LogXML, CrtDate)
  values (p_Hotel, p_Market, 1, dbo.HotelSaleSignature(p_Hotel, p_ListDate), localtimestamp);
  ErrCode := 0;
end
$$;
